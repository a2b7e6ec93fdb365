// The console routines SOLVIK uses: message rows, keys, banners, file-name
// extensions, the logo, fields, the text screen and the driver start and end.
#pragma once
#include "console/driver/driver.h"
#include "console/driver/gateway.h"
#include "console/report/report.h"
#include "console/screen/fields.h"
#include "console/screen/startup.h"
#include "console/sys/sys.h"
