/** How audio records are laid over window records, indexed by `audio_activity_policy`. */
export const POLICY_NAMES = ['ウィンドウのみ', '音声を前面に', 'ウィンドウを前面に', '音声ごとの設定'];
