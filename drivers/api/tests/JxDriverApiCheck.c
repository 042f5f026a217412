/* Compiles the driver API header as C, the language of its contract. */
#include "drivers/api/JxDriverApi.h"

int32_t jxDriverApiCheck(void) { return JxKeyAnswer(1, 2) + (int32_t)sizeof(MEASUREMENTREC); }
