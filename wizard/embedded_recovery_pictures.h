// The recovery wizard's pictures, drawn at build time by
// wizard/tools/recovery_pictures_tool and embedded into the wizard: the
// pictures of the skin's boxes by their names (the extension overlays as
// "large.jpg" and "small.jpg"), and the share frame's glyphs "share1" to
// "share4" with their hot variants "share1hot" to "share4hot".
#pragma once

#include <span>
#include <string>

#include "core/image_containers.h"
#include "ui/embedded_skin_pictures.h"

namespace wizard {

std::span<const XPulse::Skin::TXEmbeddedPicture> EmbeddedRecoveryPictures();

// Appends the embedded picture `embedded` to the collection as an item named
// `name`, decoded as `data_class` ("TPngImage", "TBitmap", "TIcon"); a
// picture that is missing or does not decode adds nothing and answers none.
TXImageItem* AddEmbeddedPicture(TXImageCollection& images, const std::string& name,
                                const std::string& embedded, const std::string& data_class);

}  // namespace wizard
