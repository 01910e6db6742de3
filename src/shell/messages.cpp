/*
 * Maps each ShellMessage to its fixed Japanese text, kept in a static table that is built once, on
 * the first call.
 */
#include "shell/messages.h"

namespace kest::shell {

const std::string& Message(ShellMessage id) {
  // The strings follow the order of ShellMessage, one per member before kCount, so a new member
  // needs its text at the same position.
  static const MessageTable<ShellMessage, static_cast<std::size_t>(ShellMessage::kCount)> table({
      "「%s」を終了しますか？",
      "確認",
      "OK",
      "キャンセル",
      "はい(Y)",
      "いいえ(N)",
      "終了",
      "画面切替",
      "動作設定",
      "DirectSoundを使用する(&S)",
      "サウンドの遅延時間(&D)：",
      "%dms",
      "スクリーンショットを保存しました",
      "音量 %d％",
      "消音中",
      "早送り：オン",
      "早送り：オフ",
      "読み上げ：オン",
      "読み上げ：オフ",
      "読み上げを使えません",
      "本文をコピーしました",
  });
  return table[id];
}

}  // namespace kest::shell
