#include "reports/print/page_device.h"

PageDevice::~PageDevice() = default;
