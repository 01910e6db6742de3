#pragma once
// The project's answer to the built-in functions that read game saves and the title's files
// (GetSaveCaption, ListSaveCaption, FileExists, LoadTextFile, DBLoadTsvFile). The screen and the
// desktop are the shell's to answer; a player without them answers as a host of nothing.

#include "params/function_host.h"

namespace kest {

class TProject;
class TVrFileManager;

class TProjectFunctionHost : public TFunctionHost {
 public:
  TProjectFunctionHost(TProject& project, TVrFileManager& files) : project_(project), files_(files) {}

  std::string SaveCaption(std::int32_t slot) override;
  std::vector<std::pair<std::int32_t, std::string>> SaveCaptions() override;
  bool FileExists(const std::string& name) override;
  std::optional<Bytes> ReadGameFile(const std::string& name) override;

 private:
  TProject& project_;
  TVrFileManager& files_;
};

}  // namespace kest
