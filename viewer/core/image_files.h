// Images from the game's archives: TGA through the library's own decoder (LoadTGA), JPEG, PNG
// and BMP through Qt. Quake III names images loosely (a ".tga" name is often shipped as ".jpg"),
// so the other extensions are tried as the game does.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "library_api.h"

namespace viewer {

class PakFiles;

// Decodes a TGA file's bytes with LoadTGA; a null image when the library refuses them or the
// image is larger than 8192 x 8192.
QImage DecodeTga(const ZarnApi& api, const std::vector<uint8_t>& bytes);

// The image at name (with or without extension) from the archives, or a null image. A name
// whose extension is not there is looked up with .tga, .jpg and .png in that order.
QImage LoadGameImage(const ZarnApi& api, const PakFiles& files, const std::string& name);

// The same for a file on disk (a model's skin next to the model), name tried as given first.
QImage LoadImageFile(const ZarnApi& api, const std::string& path);

}  // namespace viewer
