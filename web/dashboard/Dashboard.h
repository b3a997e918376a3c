#pragma once
// The dashboard of the HTTP surface: the job monitor in a browser, behind a
// login. Pages: the overview, the four job views (newest first, searchable),
// a job's page, the event log's recent rows; actions: re-queue and delete
// with the window's confirmation. Every page but the login needs a session;
// every action its CSRF token.
#include "web/HttpRoutes.h"

namespace zz {

// Adds the dashboard's routes. Its state (sessions, the recent log rows)
// lives as long as the routes' handlers; the log rows are gathered from now.
void RegisterDashboard(HttpRoutes& routes);

}  // namespace zz
