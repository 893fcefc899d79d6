#pragma once
// The whole seam: everything the updater asks of Windows, passed to the core as one bundle.
#include "platform/dialogs.h"
#include "platform/digests.h"
#include "platform/files.h"
#include "platform/host_signals.h"
#include "platform/own_image.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/session.h"
#include "platform/system_queries.h"

namespace tilo {

struct Platform {
    Registry& registry;
    Files& files;
    Dialogs& dialogs;
    Processes& processes;
    HostSignals& hostSignals;
    SystemQueries& system;
    OwnImage& image;
    Digests& digests;
    Session& session;
};

}  // namespace tilo
