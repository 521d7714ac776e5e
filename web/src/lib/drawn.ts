// The "drawn" state of the view on screen: every piece of work that stands
// between the view and its finished picture (a loading state shown, a chart
// drawing its option) holds a claim while it lasts. When the last claim ends
// and no new one follows, the content element gets the attribute data-drawn
// (its value the view's path) and the page records a performance mark named
// "view-drawn", whose time counts from the start of the navigation. Tests and
// benchmarks wait for the attribute or read the mark.

export const DRAWN_MARK = 'view-drawn';

let claims = 0;
let generation = 0;
let target: (() => HTMLElement | null) | null = null;

/** Names the element that carries the marker (the view's container). */
export function setDrawnTarget(find: () => HTMLElement | null) {
  target = find;
}

function unmark() {
  target?.()?.removeAttribute('data-drawn');
}

/**
 * Marks the view drawn once nothing has claimed it for a frame: claims that
 * follow from the same update (a chart replacing a loading state) are taken
 * in the same commit, so a claim-free frame means the view is complete.
 */
export function settleDrawn() {
  const mine = ++generation;
  requestAnimationFrame(() =>
    setTimeout(() => {
      if (mine !== generation || claims !== 0) return;
      const el = target?.();
      if (!el || el.hasAttribute('data-drawn')) return;
      el.setAttribute('data-drawn', el.dataset.view ?? '');
      performance.mark(DRAWN_MARK, { detail: el.dataset.view ?? '' });
    }),
  );
}

/** A new view is shown: it counts as drawn once its own work is done. */
export function viewShown() {
  unmark();
  settleDrawn();
}

/** Holds the view undrawn until the returned function is called (once). */
export function claimDrawn(): () => void {
  claims++;
  generation++;
  unmark();
  let done = false;
  return () => {
    if (done) return;
    done = true;
    claims--;
    if (claims === 0) settleDrawn();
  };
}
