/*
 * Checks that the game folder can be read, audits it with a progress line on stderr, and writes
 * the report to out as JSON or text. Any error goes to err as one line.
 */
#include "shell/audit_run.h"

#include <cstdio>

#include "audit/audit_report.h"
#include "core/progress_line.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "shell/runner.h"
#include "shell/title_folder.h"

namespace kest::shell {

int RunAudit(const std::string& game_folder, bool json, std::ostream& out, std::ostream& err) {
  if (const std::string why = WhyFolderCannotBeRead(game_folder); !why.empty()) {
    err << "kestplayer: " << cp932::SanitizeUtf8Line(why) << '\n';
    return kExitFailed;
  }
  audit::TitleAudit audit;
  try {
    ProgressLine progress(stderr, "audit", 0);
    audit = audit::AuditTitle(game_folder, &progress);
  } catch (const KestError& error) {
    err << "kestplayer: " << ErrorText(error) << '\n';
    return kExitFailed;
  }
  if (json) {
    audit::WriteAuditJson(audit, out);
  } else {
    audit::WriteAuditText(audit, out);
  }
  // A report that was written still fails the run when it lists any problem.
  return audit.Problems().empty() ? kExitOk : kExitFailed;
}

}  // namespace kest::shell
