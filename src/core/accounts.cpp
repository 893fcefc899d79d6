#include "core/accounts.h"

namespace tilo {

bool IsServiceAccount(const std::string& sid) {
    return sid == kSystemSid || sid == "S-1-5-19" || sid == "S-1-5-20";
}

bool RunsPrivileged(Session& session) {
    return session.TokenIsElevated() || IsServiceAccount(session.TokenUserSid());
}

}  // namespace tilo
