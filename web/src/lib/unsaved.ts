// Edits that exist only on the page. While any is held, leaving the page
// (another view of the dashboard, back and forward, a reload or closing the
// tab) asks first.

import { useEffect } from 'preact/hooks';

export const LEAVE_QUESTION = '保存していない変更があります。このページを離れると変更は失われます。移動しますか？';

const holders = new Set<object>();

/** Whether any part of the page holds unsaved edits. */
export function hasUnsaved(): boolean {
  return holders.size > 0;
}

/** Marks `owner` as holding unsaved edits (or not). */
export function setUnsaved(owner: object, dirty: boolean) {
  if (dirty) holders.add(owner);
  else holders.delete(owner);
}

/** True when nothing is unsaved or the user agrees to drop it; the edits are then forgotten. */
export function confirmLeave(ask: (question: string) => boolean = (q) => window.confirm(q)): boolean {
  if (holders.size === 0) return true;
  if (!ask(LEAVE_QUESTION)) return false;
  holders.clear();
  return true;
}

/** Holds the component's edits as unsaved while `dirty` is true and it is shown. */
export function useUnsaved(dirty: boolean) {
  useEffect(() => {
    const owner = {};
    setUnsaved(owner, dirty);
    return () => setUnsaved(owner, false);
  }, [dirty]);
}

if (typeof window !== 'undefined') {
  window.addEventListener('beforeunload', (e) => {
    if (holders.size === 0) return;
    // the browser asks with its own words
    e.preventDefault();
    e.returnValue = '';
  });
}
