#include <cmath>

#include "lib/boot_protocol.h"
#include "lib/link.h"
#include "lib/part_catalogue.h"
#include "lib/rom_steps.h"
#include "lib/step_codes.h"
#include "platform/tick.h"

namespace kelpie {
namespace {

// The divisor the target's timer needs, from a quotient kept in single precision.
uint32_t Divisor(double quotient) { return uint32_t(double(float(quotient)) + 0.5); }

}  // namespace

void BuildBaudSwitchFrame(uint32_t clockHz, uint32_t clockDivider, const uint32_t* clockList, uint32_t clockMode,
                          uint32_t baudRate, uint8_t frame[8]) {
    const uint32_t base = clockHz / (clockDivider ? clockDivider : 1);
    uint32_t k = 0;
    while (clockList[k] > base) ++k;  // the list ends with 0, which always stops the walk

    uint8_t rangeCode = uint8_t(0x80 + k);
    uint8_t modeCode;
    uint32_t reload;
    const double clock = clockHz;
    const double q1 = double(float(clock * 2.0 / 32.0 / baudRate));
    if ((clockMode & 0x0F) == 0) {
        reload = (65536u - Divisor(clock / 32.0 / baudRate)) % 65536u;
        modeCode = 0x00;
    } else if ((clockMode & 0x0F) == 1 && q1 < 256.0) {
        reload = 256u - (Divisor(q1) % 256u);
        modeCode = 0x01;
    } else {
        reload = 256u - (Divisor(clock * 2.0 / 12.0 / 32.0 / baudRate) % 256u);
        modeCode = 0x0F;
    }
    uint8_t mhz = 0;
    if (clockMode & 0x80) {
        rangeCode &= 0xF0;
        modeCode |= 0x80;
        mhz = uint8_t(clockHz / 1000000u - 1u);
    }
    const uint8_t parameters[5] = {rangeCode, modeCode, uint8_t(reload & 0xFF), uint8_t(reload >> 8), mhz};
    BuildCommandFrame(CmdBaudSwitch, parameters, frame);
}

bool BaudDivisorFits(uint32_t clockHz, uint32_t clockMode, uint32_t baudRate) {
    if (baudRate == 0) return false;
    const double clock = clockHz;
    uint32_t divisor, largest;
    if ((clockMode & 0x0F) == 0) {
        divisor = Divisor(clock / 32.0 / baudRate);
        largest = 65535;
    } else if ((clockMode & 0x0F) == 1 && double(float(clock * 2.0 / 32.0 / baudRate)) < 256.0) {
        divisor = Divisor(clock * 2.0 / 32.0 / baudRate);
        largest = 255;
    } else {
        const double q = clock * 2.0 / 12.0 / 32.0 / baudRate;
        if (q > 255.5) return false;
        divisor = Divisor(q);
        largest = 255;
    }
    return divisor >= 1 && divisor <= largest;
}

uint32_t BaudRateMade(uint32_t clockHz, uint32_t clockMode, uint32_t baudRate, bool* within) {
    if (within) *within = false;
    if (!BaudDivisorFits(clockHz, clockMode, baudRate)) return 0;
    // The same choice of timer mode and divisor as the switch frame's.
    const double clock = clockHz;
    double step;  // bit/s at a divisor of 1
    if ((clockMode & 0x0F) == 0) step = clock / 32.0;
    else if ((clockMode & 0x0F) == 1 && double(float(clock * 2.0 / 32.0 / baudRate)) < 256.0) step = clock * 2.0 / 32.0;
    else step = clock * 2.0 / 12.0 / 32.0;
    const uint32_t divisor = Divisor(step / baudRate);
    const double made = step / divisor;
    if (within) *within = std::fabs(made - baudRate) / baudRate <= double(kRateTolerance);
    return uint32_t(made + 0.5);
}

uint16_t RomSwitchBaud(JobContext& job, uint32_t baudRate) {
    const DeviceIdentity& deviceIdentity = job.identity;
    const PartRecord* row = CatalogueRow(job.request->partIndex);
    if (!row) return StepRateNotSupported;
    // A rate whose divisor the target's timer cannot hold (0, or so slow that
    // the count overflows) would leave the target at a rate nobody sends at;
    // refuse it before the target hears anything.
    if (!BaudDivisorFits(deviceIdentity.clockHz, row->clockMode, baudRate)) return StepRateNotSupported;
    uint8_t frame[8];
    BuildBaudSwitchFrame(deviceIdentity.clockHz, deviceIdentity.clockDivider, row->clockList, row->clockMode,
                         baudRate, frame);
    if (LinkWrite(job.link, frame, 8) != StepDone) return StepWriteFailed;
    // The boot ROM answers nothing; it needs this long before it listens at the new rate.
    platform::SleepMs(600);
    return LinkSetBaud(job.link, baudRate);
}

}  // namespace kelpie
