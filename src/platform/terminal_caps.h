// What the terminal can show, asked of the terminal description before the
// screen is taken over.
#pragma once

namespace hv {

// Whether the terminal on `fd` shows at least eight colours.
bool TerminalShowsColours(int fd);

}  // namespace hv
