/* libSpanlink.so: the VB60 USB bridge adapter. Every call takes the device
 * block first; 0 means success. Settings blocks are passed by value. */
#ifndef KELPIE_SPANLINK_H
#define KELPIE_SPANLINK_H

#include "bridge_device.h"

#ifdef __cplusplus
extern "C" {
#endif

/* On Windows the libraries list what they export; a caller that only
 * declares the functions imports them through the import library. */
#if defined(_WIN32)
#define SPANLINK_API __declspec(dllexport)
#elif defined(__GNUC__)
#define SPANLINK_API __attribute__((visibility("default")))
#else
#define SPANLINK_API
#endif

/* Stream settings. Fields read by the adapter:
 *   0  1 = serial stream on
 *   1  rate code: 0 600, 1 1200, 2 2400, 3 4800, 4 9600, 5 19200, 6 38400,
 *      7 51200, 8 57600, 9 102400, 10 115200
 *   2  parity: 0 none, 1 odd, 2 even
 *   3  stop bits: 0 one, 1 two
 *   4  data bits: 1 = 8 (the only size)
 * The other fields are accepted and kept for later firmware. */
typedef struct SpanlinkStream { uint32_t field[26]; } SpanlinkStream;

/* GPIO blocks: fields 18 to 21 are pins 0 to 3.
 * Mode: 0 unused, 1 output, 2 input. Data: 1 high, 0 low (outputs only).
 * Pin 0 drives DTR and pin 2 drives RTS (high = line asserted) where the
 * device has modem lines; pins 1 and 3 read DSR and CTS when inputs. */
typedef struct SpanlinkGpio { uint32_t field[22]; } SpanlinkGpio;

/* Transfer settings: field 0 = 1 selects the serial stream. */
typedef struct SpanlinkIo { uint32_t field[13]; } SpanlinkIo;

SPANLINK_API int32_t ConnectBridge(BridgeDevice *device, int32_t flags, int32_t bufferSize);
SPANLINK_API int32_t SetStreamMode(BridgeDevice *device, SpanlinkStream stream);
SPANLINK_API int32_t SetGPIOData(BridgeDevice *device, SpanlinkGpio data);
SPANLINK_API int32_t SetGPIOMode(BridgeDevice *device, SpanlinkGpio mode);
SPANLINK_API int32_t ClearBuffer(BridgeDevice *device, int32_t which);
SPANLINK_API int32_t DisconnectBridge(BridgeDevice *device);
SPANLINK_API int32_t StreamWrite(BridgeDevice *device, int32_t count, const uint8_t *data, int32_t *sent, SpanlinkIo io);
SPANLINK_API int32_t StreamRead(BridgeDevice *device, int32_t count, uint8_t *data, int32_t *received, SpanlinkIo io);

#ifdef __cplusplus
}
#endif

#endif
