// The table of loader images built into the library.
#include "lib/loader/loader_image.h"

namespace kelpie {

#ifdef KELPIE_HAVE_LOADER_IMAGE
extern const uint8_t kLoaderImage6000[];
extern const uint32_t kLoaderImage6000Size;
#endif

const LoaderImage* FindLoaderImage(uint32_t id) {
#ifdef KELPIE_HAVE_LOADER_IMAGE
    static const LoaderImage image6000{kLoaderImage6000, kLoaderImage6000Size};
    if (id == 6000) return &image6000;
#else
    (void)id;
#endif
    return nullptr;
}

}  // namespace kelpie
