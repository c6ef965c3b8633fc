/*
 * Does nothing: on Unix none of these start-up steps needs work.
 */
#include "service/system/process_setup.h"

namespace kestal::sys {

void restrictLibrarySearch() {}

void useParentConsole() {}

void declareApplicationId(const wchar_t*) {}

} // namespace kestal::sys
