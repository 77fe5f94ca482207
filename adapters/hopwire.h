/* libHopwire.so: the VB40 USB bridge adapter. Every call takes the device
 * block first; 0 means success. */
#ifndef KELPIE_HOPWIRE_H
#define KELPIE_HOPWIRE_H

#include "bridge_device.h"

#ifdef __cplusplus
extern "C" {
#endif

/* On Windows the libraries list what they export; a caller that only
 * declares the functions imports them through the import library. */
#if defined(_WIN32)
#define HOPWIRE_API __declspec(dllexport)
#elif defined(__GNUC__)
#define HOPWIRE_API __attribute__((visibility("default")))
#else
#define HOPWIRE_API
#endif

/* Finds the adapter by the block's USB identifiers (or the device named by
 * HOPWIRE_PORT) and opens it. flags: 1 = exclusive use. */
HOPWIRE_API int32_t VB40_ConnectBridge(BridgeDevice *device, int32_t flags);
/* mode: [0] 0x01 UART, [1] rate index (4800, 9600, 19200, 38400, 51200,
 * 57600, 102400, 115200), [2] parity (0 none, 1 odd, 2 even), [3] stop bits (1 or 2);
 * always 8 data bits. */
HOPWIRE_API int32_t VB40_SetMode(BridgeDevice *device, const uint8_t *mode, int32_t length);
HOPWIRE_API int32_t VB40_ClearBridgeBuffer(BridgeDevice *device);
HOPWIRE_API int32_t VB40_DisconnectBridge(BridgeDevice *device);
HOPWIRE_API int32_t VB40_WriteData(BridgeDevice *device, const uint8_t *data, int32_t count, int32_t *sent);
HOPWIRE_API int32_t VB40_ReadData(BridgeDevice *device, uint8_t *data, int32_t count, int32_t *received);

#ifdef __cplusplus
}
#endif

#endif
