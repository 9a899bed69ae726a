/*
 * Writes a FontDescriptor as BMFont text or as JSON with the same fields. Quoted and JsonString
 * build string values, Number formats the range, and Line fills one printf-style record. Both
 * writers start with info and common. Text then lists pages, chars, optional kernings and a last
 * distanceField line. JSON places distanceField right after common and always writes a kernings
 * array.
 */
#include "font_descriptor.h"

#include <algorithm>
#include <cstdio>

namespace runefold::atlas {
namespace {

std::string Quoted(std::string text) {
  // A double quote would end the value early and a line break would end the record, so both are
  // swapped out.
  std::replace(text.begin(), text.end(), '"', '\'');
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  return '"' + text + '"';
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);  // UTF-8 passes through
        }
    }
  }
  return out + '"';
}

std::string Number(double value) {
  char text[32];
  // %.10g keeps up to 10 significant digits and drops trailing zeros, e.g. 8.0 gives 8 and 2.5
  // gives 2.5.
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Formats into a 512-byte buffer, so one call yields at most 511 characters; bool fields passed
// here promote to int and print as 0 or 1 through %d.
template <typename... Values>
std::string Line(const char* format, Values... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

std::string DescriptorText(const FontDescriptor& d) {
  std::string out;
  out += "info face=" + Quoted(d.face) + Line(" size=%d bold=%d italic=%d charset=", d.size, d.bold, d.italic) +
         Quoted(d.charset) +
         Line(" unicode=%d stretchH=%d smooth=%d aa=%d padding=%d,%d,%d,%d spacing=%d,%d outline=%d\n", d.unicode,
              d.stretchH, d.smooth, d.aa, d.padding[0], d.padding[1], d.padding[2], d.padding[3], d.spacing[0],
              d.spacing[1], d.outline);
  out += Line("common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%zu packed=%d alphaChnl=%d redChnl=%d "
              "greenChnl=%d blueChnl=%d\n",
              d.lineHeight, d.base, d.scaleW, d.scaleH, d.pages.size(), d.packed, d.alphaChnl, d.redChnl,
              d.greenChnl, d.blueChnl);
  // Page ids are the vector indices, from 0 upward.
  for (std::size_t p = 0; p < d.pages.size(); ++p) out += Line("page id=%zu file=", p) + Quoted(d.pages[p]) + '\n';
  out += Line("chars count=%zu\n", d.chars.size());
  for (const DescriptorChar& c : d.chars)
    out += Line("char id=%lld x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=%d chnl=%d\n", c.id,
                c.x, c.y, c.width, c.height, c.xoffset, c.yoffset, c.xadvance, c.page, c.chnl);
  // The kernings record is left out when there are none, while the chars count is always written.
  if (!d.kernings.empty()) {
    out += Line("kernings count=%zu\n", d.kernings.size());
    for (const DescriptorKerning& k : d.kernings)
      out += Line("kerning first=%lld second=%lld amount=%d\n", k.first, k.second, k.amount);
  }
  if (d.distanceRange) out += "distanceField fieldType=sdf distanceRange=" + Number(*d.distanceRange) + '\n';
  return out;
}

std::string DescriptorJson(const FontDescriptor& d) {
  std::string out = "{\n";
  out += "  \"info\": {\"face\": " + JsonString(d.face) +
         Line(", \"size\": %d, \"bold\": %d, \"italic\": %d, \"charset\": ", d.size, d.bold, d.italic) +
         JsonString(d.charset) +
         Line(", \"unicode\": %d, \"stretchH\": %d, \"smooth\": %d, \"aa\": %d, \"padding\": [%d, %d, %d, %d], "
              "\"spacing\": [%d, %d], \"outline\": %d},\n",
              d.unicode, d.stretchH, d.smooth, d.aa, d.padding[0], d.padding[1], d.padding[2], d.padding[3],
              d.spacing[0], d.spacing[1], d.outline);
  out += Line("  \"common\": {\"lineHeight\": %d, \"base\": %d, \"scaleW\": %d, \"scaleH\": %d, \"pages\": %zu, "
              "\"packed\": %d, \"alphaChnl\": %d, \"redChnl\": %d, \"greenChnl\": %d, \"blueChnl\": %d},\n",
              d.lineHeight, d.base, d.scaleW, d.scaleH, d.pages.size(), d.packed, d.alphaChnl, d.redChnl, d.greenChnl,
              d.blueChnl);
  // Written before pages, so its trailing comma is followed by another member.
  if (d.distanceRange)
    out += "  \"distanceField\": {\"fieldType\": \"sdf\", \"distanceRange\": " + Number(*d.distanceRange) + "},\n";
  out += "  \"pages\": [";
  for (std::size_t p = 0; p < d.pages.size(); ++p) out += (p ? ", " : "") + JsonString(d.pages[p]);
  out += "],\n  \"chars\": [";
  for (std::size_t i = 0; i < d.chars.size(); ++i) {
    const DescriptorChar& c = d.chars[i];
    // Every element after the first is prefixed with a comma, and each starts on its own line.
    out += Line("%s\n    {\"id\": %lld, \"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d, \"xoffset\": %d, "
                "\"yoffset\": %d, \"xadvance\": %d, \"page\": %d, \"chnl\": %d}",
                i ? "," : "", c.id, c.x, c.y, c.width, c.height, c.xoffset, c.yoffset, c.xadvance, c.page, c.chnl);
  }
  // An empty list closes at once as [], otherwise on a new indented line; kernings, last in the
  // object, gets no trailing comma.
  out += d.chars.empty() ? "],\n" : "\n  ],\n";
  out += "  \"kernings\": [";
  for (std::size_t i = 0; i < d.kernings.size(); ++i) {
    const DescriptorKerning& k = d.kernings[i];
    out += Line("%s\n    {\"first\": %lld, \"second\": %lld, \"amount\": %d}", i ? "," : "", k.first, k.second, k.amount);
  }
  out += d.kernings.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace runefold::atlas
