#include "platform/ui/win32/win32_common.h"
namespace ui::win32 {

// The layer's key codes are the virtual-key codes; the ones it knows pass.
Key FromVirtualKey(WPARAM vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return Key(uint32_t(vk));
    switch (vk) {
        case VK_BACK: case VK_TAB: case VK_RETURN: case VK_SHIFT: case VK_CONTROL: case VK_ESCAPE:
        case VK_SPACE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP:
        case VK_RIGHT: case VK_DOWN: case VK_INSERT: case VK_DELETE:
            return Key(uint32_t(vk));
        default:
            return Key::Unknown;
    }
}

}  // namespace ui::win32
