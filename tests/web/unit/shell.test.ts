// The page's shell: the outage loop, the question before unsaved edits are lost, the period keys.
import { connectionState, onConnectionChange, reportReachable, reportUnreachable } from '../../../web/src/lib/connection';
import { LEAVE_QUESTION, confirmLeave, hasUnsaved, setUnsaved } from '../../../web/src/lib/unsaved';
import { periodKeyStep } from '../../../web/src/lib/keys';

describe('the server coming and going', () => {
  afterEach(() => {
    reportReachable();
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  test('asks again by itself at growing intervals until an answer comes, then counts one recovery', async () => {
    vi.useFakeTimers();
    const asked: number[] = [];
    let answer = false;
    vi.stubGlobal('fetch', () => {
      asked.push(Date.now());
      return answer ? Promise.resolve(new Response('[]')) : Promise.reject(new TypeError('refused'));
    });
    const before = connectionState().recoveries;
    const start = Date.now();
    reportUnreachable();
    reportUnreachable(); // a second failing panel starts no second loop
    expect(connectionState().down).toBe(true);
    await vi.advanceTimersByTimeAsync(2000 + 4000 + 8000);
    expect(asked.map((t) => t - start)).toEqual([2000, 6000, 14000]);
    answer = true;
    await vi.advanceTimersByTimeAsync(15000);
    expect(asked.length).toBe(4);
    expect(connectionState()).toEqual({ down: false, nextTry: null, recoveries: before + 1 });
    await vi.advanceTimersByTimeAsync(60000);
    expect(asked.length).toBe(4);
  });

  test('any answer of a panel ends the outage at once and tells the listeners', () => {
    const seen: boolean[] = [];
    const stop = onConnectionChange(() => seen.push(connectionState().down));
    reportUnreachable();
    reportReachable();
    reportReachable();
    stop();
    expect(seen[0]).toBe(true);
    expect(seen[seen.length - 1]).toBe(false);
    expect(connectionState().down).toBe(false);
  });
});

describe('unsaved edits', () => {
  test.each([
    [false, true, true],
    [true, false, false],
    [true, true, true],
  ] as [boolean, boolean, boolean][])('held %s, user agrees %s: may leave %s', (held, agrees, leaves) => {
    const owner = {};
    setUnsaved(owner, held);
    const questions: string[] = [];
    expect(confirmLeave((q) => (questions.push(q), agrees))).toBe(leaves);
    expect(questions).toEqual(held ? [LEAVE_QUESTION] : []);
    // leaving drops the edits; staying keeps them
    expect(hasUnsaved()).toBe(held && !agrees);
    setUnsaved(owner, false);
  });
});

describe('period keys', () => {
  const inField = { closest: (sel: string) => (sel.includes('input') ? {} : null) };
  const onPage = { closest: () => null };
  test.each([
    ['ArrowLeft', {}, onPage, -1],
    ['ArrowRight', {}, onPage, 1],
    ['ArrowUp', {}, onPage, 0],
    ['ArrowLeft', { altKey: true }, onPage, 0],
    ['ArrowRight', { ctrlKey: true }, onPage, 0],
    ['ArrowRight', { shiftKey: true }, onPage, 0],
    ['ArrowLeft', {}, inField, 0],
    ['ArrowLeft', { defaultPrevented: true }, onPage, 0],
  ] as [string, object, object, number][])('%s with %o moves by the right step', (key, mods, target, step) => {
    const e = { key, altKey: false, ctrlKey: false, metaKey: false, shiftKey: false, defaultPrevented: false, ...mods, target } as unknown as KeyboardEvent;
    expect(periodKeyStep(e)).toBe(step);
  });
});
