#pragma once
// Delivery of the reports: text reports go through a temporary file into the view, or are
// offered for saving when they are bigger than the view takes; the HTML page is written to a
// chosen file and opened.

#include <cstdint>
#include <functional>
#include <string_view>

#include "lister/report/report_desk.h"
#include "lister/report/text_reports.h"

class DirTree;
class RunServices;

// The largest report shown in the view (10 MiB); bigger ones are offered for saving.
constexpr std::uint64_t kViewLimit = 10485760;

// Writes a report into a new temporary file and delivers it. A temporary file that cannot be
// made gives no report and no message; a write error cuts the report short silently.
void DeliverTextReport(const std::function<void(ReportFile&)>& write, ReportDesk& desk);

void WriteTreeReport(const DirTree& tree, const TreeReportOptions& options, ReportDesk& desk,
                     RunServices* services);
void WriteListReport(const DirTree& tree, bool showFiles, ReportDesk& desk, RunServices* services);
void WriteUrlReport(const DirTree& tree, bool showFiles, ReportDesk& desk, RunServices* services);
// Writes the page to path (created or emptied) and opens it; silent when it cannot be opened.
void WriteHtmlReport(const DirTree& tree, const char* path, ReportDesk& desk,
                     RunServices* services);

// Runs action with the root name turned into "ftp://USER:PASSWORD@" followed by the root
// name's text after its first "//" (user and password percent-encoded where they would end
// or break the address: AppendUrlCredential), and puts the plain root name back afterwards. A tree
// without a root just runs action.
void WithCredentials(DirTree& tree, std::string_view user, std::string_view password,
                     const std::function<void()>& action);
