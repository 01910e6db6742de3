#pragma once
// The audit's report: for a person (sections of indented lines) or as one JSON document.

#include <ostream>

#include "audit/title_audit.h"

namespace kest::audit {

void WriteAuditText(const TitleAudit& audit, std::ostream& out);
void WriteAuditJson(const TitleAudit& audit, std::ostream& out);

}  // namespace kest::audit
