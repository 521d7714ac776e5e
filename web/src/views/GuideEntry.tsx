// The way into the first-time set-up from the categorize and editor pages:
// in full while the user has no perspective of their own or left the guide
// half-way, as one quiet button otherwise.

import { offerGuide, readGuide } from '../lib/guide';
import { navigate, useAppState } from '../store';

export function GuideEntry() {
  const s = useAppState();
  const kept = readGuide();
  if (s.perspectives === null || s.perspectivesError) return null;
  if (!offerGuide(s.perspectives, kept)) {
    return (
      <div class="guide-entry-quiet">
        <button type="button" class="linklike" onClick={() => navigate('/setup')}>
          3ステップの設定ガイドを開く
        </button>
      </div>
    );
  }
  return (
    <section class="notice notice-info guide-entry" aria-labelledby="guide-entry-title" data-testid="guide-entry">
      <strong id="guide-entry-title">{kept ? '分類の設定が途中です' : '分類をはじめましょう'}</strong>
      <span>
        {kept ? `ステップ ${kept.step}/3 から続けられます。` : '自分の観点を作り、カテゴリを決め、ウィンドウを登録するまでを3つのステップで案内します。'}
      </span>
      <button type="button" class="btn small primary" onClick={() => navigate('/setup')}>
        {kept ? `続きから（${kept.step}/3）` : '設定ガイドを始める'}
      </button>
    </section>
  );
}
