#pragma once
// The accounts the updater tells apart by their security identifiers.
#include <string>

#include "platform/session.h"

namespace tilo {

inline constexpr char kSystemSid[] = "S-1-5-18";
inline constexpr char kAdministratorsSid[] = "S-1-5-32-544";

// SYSTEM, LocalService or NetworkService: accounts whose token must never reach a user's desktop.
bool IsServiceAccount(const std::string& sid);

// Elevated, or a service account: what a user without those rights plants is input from someone with fewer.
bool RunsPrivileged(Session& session);

}  // namespace tilo
