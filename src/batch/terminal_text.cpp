#include "batch/terminal_text.h"

#include <cstdint>

namespace mirvolt {
namespace {

void AppendOctal(std::string& out, uint8_t byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// The length of the valid UTF-8 sequence at the start of `text` and its
// code point; length 0 when it is none. Overlong forms, surrogates and code
// points past U+10FFFF are no valid UTF-8.
size_t Utf8Length(std::string_view text, uint32_t& code) {
  const auto lead = static_cast<uint8_t>(text[0]);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    if (byte == '\t' || byte == '\n' || byte == '\r') {
      out += byte == '\t' ? "\\t" : byte == '\n' ? "\\n" : "\\r";
      ++at;
      continue;
    }
    uint32_t code = 0;
    const size_t length = byte >= 0x80 ? Utf8Length(text.substr(at), code) : 0;
    // A letter or sign of any script passes; U+0080 to U+009F are the C1
    // controls, which some terminals carry out as ESC sequences are.
    if (length > 0 && code >= 0xA0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      AppendOctal(out, byte);
      ++at;
    }
  }
  return out;
}

}  // namespace mirvolt
