// Where the first-time set-up guide opens and when the pages offer it.
import { type GuideProgress, offerGuide, ownPerspectives, resumeAt } from '../../../web/src/lib/guide';
import type { Perspective } from '../../../web/src/types';

const perspective = (id: number, categorize_model: string | null): Perspective => ({
  id,
  name: `p${id}`,
  color: '#5b8def',
  use_def_color: true,
  index: id,
  categorize_model,
});
const READY_MADE = perspective(1, 'InputValueModel');
const OWN = perspective(7, null);

describe('the first-time set-up guide', () => {
  test('the ready-made perspective is not one of the own', () => {
    expect(ownPerspectives([READY_MADE, OWN, perspective(8, 'AIPerspectiveModel')]).map((p) => p.id)).toEqual([7, 8]);
    expect(ownPerspectives(null)).toEqual([]);
  });

  test.each<[string, GuideProgress | null, number | null, GuideProgress]>([
    ['nothing kept: a new guide', null, null, { step: 1, perspectiveId: null }],
    ['kept at step 1 before anything was made', { step: 1, perspectiveId: null }, null, { step: 1, perspectiveId: null }],
    ['kept at step 2', { step: 2, perspectiveId: 7 }, 0, { step: 2, perspectiveId: 7 }],
    ['kept at step 3 with categories', { step: 3, perspectiveId: 7 }, 3, { step: 3, perspectiveId: 7 }],
    ['kept at step 3, its categories deleted meanwhile', { step: 3, perspectiveId: 7 }, 0, { step: 2, perspectiveId: 7 }],
    ['back at step 1 to rename what was made', { step: 1, perspectiveId: 7 }, 2, { step: 1, perspectiveId: 7 }],
    ['its perspective deleted meanwhile', { step: 3, perspectiveId: 9 }, null, { step: 1, perspectiveId: null }],
  ])('resumes: %s', (_, kept, categories, want) => {
    expect(resumeAt(kept, [READY_MADE, OWN], categories)).toEqual(want);
  });

  test.each<[string, Perspective[] | null, GuideProgress | null, boolean]>([
    ['perspectives not loaded yet', null, null, false],
    ['only the ready-made one', [READY_MADE], null, true],
    ['none at all', [], null, true],
    ['one of the own', [READY_MADE, OWN], null, false],
    ['one of the own and a guide left half-way', [READY_MADE, OWN], { step: 2, perspectiveId: 7 }, true],
  ])('is offered in full: %s', (_, list, kept, want) => {
    expect(offerGuide(list, kept)).toBe(want);
  });
});
