#pragma once
// The bitmap-font descriptor: what the AngelCode BMFont text format (".fnt") holds, written as
// that text or as the same data in JSON (the object layout that JavaScript and engine loaders
// of BMFont data read: info, common, pages, chars, kernings).
//
// Text: one line per record, "tag key=value ...", strings in double quotes, CR-less LF line
// ends. BMFont strings have no escapes, so a double quote inside a face or file name is written
// as a single quote. A distance-field atlas gets a last line
// "distanceField fieldType=sdf distanceRange=N" (readers skip tags they do not know); JSON has
// the same as a "distanceField" object.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace runefold::atlas {

struct DescriptorChar {
  long long id = 0;  // Unicode code point
  int x = 0, y = 0, width = 0, height = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int page = 0;
  int chnl = 15;  // all four channels
};

struct DescriptorKerning {
  long long first = 0;
  long long second = 0;
  int amount = 0;
};

struct FontDescriptor {
  // info
  std::string face;
  int size = 0;  // em size in pixels
  bool bold = false;
  bool italic = false;
  std::string charset;  // empty for Unicode fonts
  bool unicode = true;
  int stretchH = 100;
  bool smooth = true;
  int aa = 1;  // supersampling factor, 1 for none
  std::array<int, 4> padding{};  // up, right, down, left
  std::array<int, 2> spacing{};  // horizontal, vertical
  int outline = 0;
  // common
  int lineHeight = 0;
  int base = 0;
  int scaleW = 0;
  int scaleH = 0;
  bool packed = false;
  // 0 glyph, 1 outline, 2 glyph and outline, 3 zero, 4 one
  int alphaChnl = 0, redChnl = 4, greenChnl = 4, blueChnl = 4;
  std::vector<std::string> pages;  // file names, page id = index
  std::vector<DescriptorChar> chars;
  std::vector<DescriptorKerning> kernings;
  std::optional<double> distanceRange;  // set for signed-distance-field pages
};

std::string DescriptorText(const FontDescriptor& descriptor);
std::string DescriptorJson(const FontDescriptor& descriptor);

}  // namespace runefold::atlas
