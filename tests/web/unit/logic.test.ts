// Work stretches from the working-time bars, the order of a table copy, what a keyword matches.
import { keywordMatcher } from '../../../web/src/lib/keyword';
import { type TableInfo, copyOrder, withReplacedChildren } from '../../../web/src/lib/tablecopy';
import { summarizeWork } from '../../../web/src/lib/worktime';

const at = (h: number, m: number, s = 0) => Date.UTC(2024, 4, 1, h, m, s);

describe('summarizeWork', () => {
  test('a pause of exactly three minutes joins, a longer one separates', () => {
    const w = summarizeWork([
      { start: at(9, 0), end: at(9, 10) },
      { start: at(9, 13), end: at(9, 20) },
      { start: at(9, 23, 1), end: at(9, 30) },
    ]);
    expect(w.stretches).toEqual([
      { start: at(9, 0), end: at(9, 20) },
      { start: at(9, 23, 1), end: at(9, 30) },
    ]);
    expect(w.pauses).toEqual([{ start: at(9, 20), end: at(9, 23, 1) }]);
    expect(w.workSeconds).toBe(20 * 60 + 6 * 60 + 59);
    expect(w.pauseSeconds).toBe(181);
  });

  test('overlapping and unordered bars are counted once', () => {
    const w = summarizeWork([
      { start: at(10, 5), end: at(10, 8) },
      { start: at(10, 0), end: at(10, 10) },
    ]);
    expect(w.stretches).toEqual([{ start: at(10, 0), end: at(10, 10) }]);
    expect(w.first).toBe(at(10, 0));
    expect(w.last).toBe(at(10, 10));
  });

  test('no bars: no work, no pauses', () => {
    expect(summarizeWork([])).toMatchObject({ workSeconds: 0, pauseSeconds: 0, first: null, last: null });
  });
});

// The table list of the information endpoint.
const TABLES: TableInfo[] = [
  ['activities.Activity', null, null, false],
  ['activities.Perspective', null, '2-3-4', true],
  ['activities.Category', '1', '3-4', true],
  ['activities.CategorizedKeyWord', '1-2', null, true],
  ['activities.CategorizedActivity', '1-2', null, true],
  ['activities.AudioActivity', null, null, false],
  ['activities.ActivityPredictor', null, null, false],
  ['activities.SystemSettings', null, null, true],
].map(([name, parents, children, replace]) => ({
  name: name as string,
  count: 1,
  parents: parents as string | null,
  children: children as string | null,
  replace: replace as boolean,
}));

describe('copyOrder', () => {
  test('parents come before their children', () => {
    expect(copyOrder(TABLES, [4, 3, 2, 1, 0])).toEqual([0, 1, 2, 3, 4]);
  });

  test('a child whose parent is not copied goes in listed order', () => {
    expect(copyOrder(TABLES, [7, 4, 5])).toEqual([4, 5, 7]);
  });

  test('replacing a parent brings its children into the copy', () => {
    expect(withReplacedChildren(TABLES, [1], { 1: true })).toEqual([1, 2, 3, 4]);
    expect(withReplacedChildren(TABLES, [1], { 1: false })).toEqual([1]);
    expect(withReplacedChildren(TABLES, [2], { 2: true })).toEqual([2, 3, 4]);
  });
});

describe('what a keyword matches', () => {
  test.each([
    ['レビュー', 'Google Chrome', 'Pull request #128 · レビュー', true],
    ['review', 'Google Chrome', 'Review notes', false], // case counts
    ['ChromePull', 'Google Chrome', 'Pull request', true], // application and title read as one text
    ['main\\.cpp', 'Code', 'main.cpp — ve-karo', true],
    ['ma.n', 'Code', 'main.cpp', true], // a pattern fragment
    ['[', 'Code', 'a [draft]', true], // no valid pattern: plain text
    ['\u00e9', 'Mail', 'Caf\u0065\u0301', true], // decomposed text, precomposed word
  ])('%s in %s + %s: %s', (word, app, title, hit) => {
    expect(keywordMatcher(word)(app, title)).toBe(hit);
  });
});
