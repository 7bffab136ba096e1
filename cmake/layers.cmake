# The layers of src/, lowest first, and the folders each may include from.
# Every folder of src/ is one library; a header or source of a layer may
# include its own folder and those listed for it, nothing else. A test beside
# a layer's sources may include any lower layer and testing/, which may
# include anything.
# check_layers.cmake reads this table; README.md's source layout follows it.
set(HV_LAYERS platform engine genuine environment convert dictionary records output screen input
              apps/hvexport apps/hvtool testing)
set(HV_LAYER_platform "")
set(HV_LAYER_engine platform)
set(HV_LAYER_genuine platform engine)
set(HV_LAYER_environment platform)
set(HV_LAYER_convert platform environment)
# The data core, platform to output, draws nothing: nothing of screen/ or
# input/, which sit above it.
set(HV_LAYER_dictionary platform environment convert)
set(HV_LAYER_records platform environment convert dictionary)
set(HV_LAYER_output platform engine genuine environment convert dictionary records)
set(HV_LAYER_screen platform environment convert)
set(HV_LAYER_input platform environment convert screen)
# The programs' main files put the engine and the genuine reader behind the
# record-manager interface.
set(HV_LAYER_apps/hvexport platform engine genuine environment convert screen input dictionary records
                            output)
set(HV_LAYER_apps/hvtool platform engine genuine environment convert screen input dictionary records
                            output)
set(HV_LAYER_testing ${HV_LAYERS})
