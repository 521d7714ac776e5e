import { useState } from 'preact/hooks';

/** A page number that falls back to 1 whenever `base` (what is being paged) changes. */
export function usePaging(base: string): [number, (p: number) => void] {
  const [paging, setPaging] = useState({ base, page: 1 });
  const page = paging.base === base ? paging.page : 1;
  return [page, (p: number) => setPaging({ base, page: p })];
}
