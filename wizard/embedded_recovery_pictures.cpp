/*
 * Finds an embedded picture by name and decodes it into a new item of an image collection.
 */
#include "wizard/embedded_recovery_pictures.h"

#include "core/image_converters.h"
#include "platform/stream.h"

namespace wizard {

TXImageItem* AddEmbeddedPicture(TXImageCollection& images, const std::string& name,
                                const std::string& embedded, const std::string& data_class) {
  const auto bytes = XPulse::Skin::FindEmbeddedPicture(EmbeddedRecoveryPictures(), embedded);
  if (bytes.empty()) return nullptr;
  // Done before the load below, which is given the picture's class only by name.
  XMedia::Graphics::Converters::RegisterPictureClasses();
  plat::Owned<plat::TMemoryStream> data(plat::New<plat::TMemoryStream>());
  data->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  TXImageItem* item = images.Add();
  item->SetName(name);
  if (item->Data()->LoadFromStream(data_class, *data)) return item;
  // The item had to exist to decode into, so a failed load takes it out again.
  images.Delete(item->Index());
  return nullptr;
}

}  // namespace wizard
