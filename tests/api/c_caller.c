/* A plain C caller of the library: reads the catalogue and the version. */
#include <stdio.h>
#include <string.h>

#include "kelpie_api.h"

/* Code units below 0x80 are printed as they are and anything else as '?', so names print in plain
   ASCII without a conversion library. */
static void print16(const char16_t *s) {
    for (; *s; ++s) putchar(*s < 0x80 ? (int)*s : '?');
}

int main(void) {
    PartInfo *parts = NULL;
    uint32_t version = 0;
    int32_t count = GetBodyInfo(&parts);
    GetDLLInfo(&version);
    /* Any mismatch ends the program with status 1 before anything is printed. */
    if (count != 7 || parts == NULL || version != 0x01030001u) {
        fprintf(stderr, "unexpected: count %d version 0x%08x\n", count, version);
        return 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        print16(parts[i].name);
        printf(" series 0x%x path %d flash 0x%x iap 0x%x\n", parts[i].seriesMask, parts[i].updatePath,
               parts[i].flashSize, parts[i].iapAddress);
    }
    /* Spot checks a name's first letter and two RZ-510 defaults after the loop. */
    if (parts[0].name[0] != u'R' || parts[6].option[1].optionDefault != 1 || parts[6].option[0].optionDefault != 0)
        return 1;
    printf("1 passed, 0 failed\n");
    return 0;
}
