// The page table generated at build time from the built pages (ui/dist).
#ifndef BROVAN_SHELL_EMBEDDED_PAGES_H_
#define BROVAN_SHELL_EMBEDDED_PAGES_H_

#include "app_config/page_table.h"

PageTable embedded_page_table();

#endif  // BROVAN_SHELL_EMBEDDED_PAGES_H_
