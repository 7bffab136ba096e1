// Record access: the record walk and field decoding.
