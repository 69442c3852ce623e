#pragma once

#include <QUrl>

namespace qf {

// Whether a configured base address names only a server: http or https, a host, and nothing that
// a request's own path, query or credentials could be confused with (no user info, query,
// fragment, or path beyond "/"). Addresses read from the environment or settings pass this before
// any request is built on them.
bool isPlainOrigin(const QUrl& url);

} // namespace qf
