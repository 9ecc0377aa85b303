#pragma once
// Byte counts as the window's lists and fields show them: one binary unit family everywhere
// ("512 bytes", "5.9 MiB"), the exact count for tips, and the size a user types ("10k", "5M",
// "2G" or plain bytes) read back.

#include <QString>
#include <cstdint>
#include <optional>

namespace tspot::ui {

// "512 bytes", "1.2 KiB", "5.9 MiB" (powers of 1024, one decimal, the user's separators).
QString SizeText(int64_t bytes);

// "1,234,567 bytes": the exact count, for a tip beside SizeText.
QString ExactBytesText(int64_t bytes);

// A size typed by the user: a whole or decimal number, optionally followed by a unit letter
// k, M, G or T (powers of 1024, either case, an optional "B" or "iB" after it), spaces
// allowed around. Empty text reads as 0. Nothing for anything else, negative or beyond
// the range of int64_t.
std::optional<int64_t> ParseSizeText(const QString& text);

}  // namespace tspot::ui
