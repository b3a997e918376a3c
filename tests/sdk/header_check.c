/*
 * Compiles the plugin header as C; sizeof needs TGenerateInfo complete.
 */
#include "zavuzada_plugin.h"

int zz_sdk_header_check_c(void) {
    return (int)sizeof(TGenerateInfo);
}
