/*
 * Keeps the language for output in one process-wide atomic, so port threads can read it at any
 * time; it reads 0 until it is set.
 */
#include "tools/cli/output/output_language.h"

#include <atomic>

namespace cli {
namespace {

std::atomic<int32_t> outputLanguage{0};

}  // namespace

void SetOutputLanguage(int32_t language) { outputLanguage.store(language); }

int32_t OutputLanguage() { return outputLanguage.load(); }

}  // namespace cli
