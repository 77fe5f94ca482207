/* The device block that both adapter libraries take by address. */
#ifndef KELPIE_BRIDGE_DEVICE_H
#define KELPIE_BRIDGE_DEVICE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BridgeDevice {
    uint32_t vendorId;       /* USB vendor identifier of the adapter */
    uint32_t productId;      /* USB product identifier of the adapter */
    uint32_t readTimeout;    /* ms: a read returns when no byte arrives for this long */
    uint32_t writeTimeout;   /* ms: a write gives up after this long */
    uint32_t reserved;       /* left 0 by callers */
} BridgeDevice;

/* The adapters' USB identifiers: the open vendor id 0x1209 with product ids
 * 0x0001 to 0x000F, which are reserved for testing. */
enum {
    BridgeVendorId = 0x1209,
    Vb40ProductId = 0x0001,
    Vb60ProductId = 0x0002
};

/* The result of a read or write whose adapter went away (unplugged, or its
 * line hung up): nothing more will pass until it is connected again. */
enum { BridgeResultDeviceGone = 5 };

#ifdef __cplusplus
}
#endif

#endif
