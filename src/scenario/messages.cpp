/*
 * Returns the scenario layer's message texts from one table that is built on the first call and
 * shared by every later call.
 */
#include "scenario/messages.h"

namespace kest {

const std::string& Message(ScenarioMessage id) {
  // Each entry sits at its enum value's position, one per value before kCount, so a new message
  // needs a line in both places.
  static const MessageTable<ScenarioMessage, static_cast<std::size_t>(ScenarioMessage::kCount)> table({
      "警告",
      "情報",
      "プロジェクトがありません",
      "スタートページがありません",
      "インストールし直してください",
      "ディスクを入れてください",
      "ディスク%dを入れてから[OK]をクリックしてください",
      "終了します",
      "リビルドしてください",
      "不正なコマンド",
      "スタックエラー",
      "%s: not available yet (its subsystem is not built)",
      "the calls are nested too deeply (more than %s)",
      "このセーブデータは使用できません\r\n終了してください",
      "%s cannot be read, so the game was not saved into it (the file is kept as it is)",
  });
  return table[id];
}

}  // namespace kest
