#pragma once
// The few registry values that name the Windows product where the version numbers do not.
#include <string>

#include "platform/registry.h"

namespace tilo::edition {

// "ProductName" of HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion in the native view into `name`; false, and
// `name` unchanged, when the key does not open or the value is missing, unreadable or no text.
bool ReadProductName(Registry& registry, std::string& name);

// The edition word from ProductOptions "ProductType", for systems that only answer the plain version
// query; empty when the key or a text value is missing.
const char* ProductOptionsEditionWord(Registry& registry);

// NT 4.0 Service Pack 6a reports itself as "Service Pack 6"; its hotfix key tells the two apart.
bool HasServicePack6aHotfix(Registry& registry);

}  // namespace tilo::edition
