#pragma once
// Names as the text report shows them on a terminal, where a name's own bytes could move the
// cursor, recolour the screen or fake a line break.

#include <string>
#include <string_view>

namespace tspot::cli {

// `bytes` unchanged when it holds neither a control character (U+0000..U+001F, U+007F,
// U+0080..U+009F) nor a byte that is not part of valid UTF-8; otherwise the name in the
// quoting of `ls` on a terminal (bash's $'...'): runs of ordinary text in single quotes (a
// quote itself as '\''), runs of control characters and stray bytes as $'...' with \a \b \t
// \n \v \f \r or three octal digits per byte, e.g. 'ctl'$'\033''[31m'. Pasted into bash, the
// quoted form gives back the exact bytes. Valid non-ASCII text stays readable.
std::string TerminalText(std::string_view bytes);

}  // namespace tspot::cli
