/*
 * Chooses the rate lists from the part's row and the kind of port, names the two adapter ports,
 * and finds a rate's index in a list by parsing each entry with BaudFromText.
 */
#include "app/window/rate_lists.h"

#include "app/jobs/baud_text.h"

namespace kelpie {

RateLists OfferedRates(const PartInfo* row, bool adapterPort) {
    RateLists lists;
    // The part's updatePath wins over the port: for 1 or 2, the port kind is never looked at. A
    // null row falls through to the port test.
    if (row && (row->updatePath == 1 || row->updatePath == 2)) {
        lists.baud = {u"115200"};
        lists.check = {u"115200"};
    } else if (adapterPort) {
        lists.baud = {u"Auto", u"4800", u"9600", u"19200", u"38400", u"51200", u"57600", u"102400", u"115200"};
        lists.check = {u"4800", u"9600"};
    } else {
        lists.baud = {u"Auto", u"1200", u"2400", u"4800", u"9600", u"14400", u"19200", u"38400", u"57600", u"115200"};
        lists.check = {u"1200", u"2400", u"4800", u"9600"};
    }
    return lists;
}

bool IsAdapterPort(std::u16string_view port) { return port == u"VB60" || port == u"VB40"; }

// Returns the first index whose text parses to `rate`. It returns -1 when none does, for example
// 14400 against the adapter list.
int RateEntry(const std::vector<std::u16string>& list, int32_t rate) {
    for (size_t i = 0; i < list.size(); ++i)
        if (BaudFromText(list[i]) == rate) return int(i);
    return -1;
}

}  // namespace kelpie
