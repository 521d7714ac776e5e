// The first-time set-up of categories, in three steps: a perspective, its
// categories, and the first windows registered to them. Where the user is
// in it is kept in the browser, so the guide can be left and taken up again.

import type { Perspective } from '../types';

export type GuideStep = 1 | 2 | 3;

export interface GuideProgress {
  step: GuideStep;
  /** The perspective the guide made (from step 1 on). */
  perspectiveId: number | null;
}

export const GUIDE_STEPS: { step: GuideStep; title: string }[] = [
  { step: 1, title: '観点を作る' },
  { step: 2, title: 'カテゴリを作る' },
  { step: 3, title: 'ウィンドウを登録する' },
];

const KEY = 've-karo.setup-guide';

/** The ready-made perspective sorts by the amount of input and takes no categories or registrations. */
export function isOwnPerspective(p: Pick<Perspective, 'categorize_model'>): boolean {
  return p.categorize_model !== 'InputValueModel';
}

export function ownPerspectives<P extends Pick<Perspective, 'categorize_model'>>(list: P[] | null): P[] {
  return (list ?? []).filter(isOwnPerspective);
}

/** The progress kept in the browser, or null when no guide is under way. */
export function readGuide(): GuideProgress | null {
  try {
    const v = JSON.parse(localStorage.getItem(KEY) ?? 'null') as Partial<GuideProgress> | null;
    if (!v || ![1, 2, 3].includes(v.step as number)) return null;
    return { step: v.step as GuideStep, perspectiveId: typeof v.perspectiveId === 'number' ? v.perspectiveId : null };
  } catch {
    return null;
  }
}

export function saveGuide(p: GuideProgress) {
  try {
    localStorage.setItem(KEY, JSON.stringify(p));
  } catch {
    // private windows may refuse storage: the guide then lasts for the page
  }
}

export function endGuide() {
  try {
    localStorage.removeItem(KEY);
  } catch {
    // nothing was kept
  }
}

/**
 * Where a guide opens: where it was left, as far as what it made still
 * exists (a perspective deleted meanwhile sends it back to step 1, one
 * without categories to step 2); a new guide at step 1.
 */
export function resumeAt(kept: GuideProgress | null, perspectives: Pick<Perspective, 'id'>[], categories: number | null): GuideProgress {
  if (!kept || kept.perspectiveId === null || !perspectives.some((p) => p.id === kept.perspectiveId)) return { step: 1, perspectiveId: null };
  if (kept.step === 3 && categories === 0) return { step: 2, perspectiveId: kept.perspectiveId };
  return kept;
}

/** Whether the categorize and editor pages offer the guide in full: no perspective of one's own yet, or a guide left half-way. */
export function offerGuide(perspectives: Perspective[] | null, kept: GuideProgress | null): boolean {
  if (perspectives === null) return false;
  return ownPerspectives(perspectives).length === 0 || kept !== null;
}
