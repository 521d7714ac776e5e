// The order in which the tables of an uploaded database are copied: parents
// before children, so that every copied row finds the rows it refers to.

export interface TableInfo {
  name: string;
  count: number;
  parents: string | null;
  children: string | null;
  replace: boolean;
}

function positions(list: string | null): number[] {
  if (!list) return [];
  return list
    .split('-')
    .map((p) => parseInt(p, 10))
    .filter((n) => Number.isInteger(n));
}

/**
 * Orders the chosen tables (positions into `tables`) so that each comes after
 * every chosen table it names as a parent. Tables without such relations keep
 * their listed order. A cycle, which no valid list has, leaves the remaining
 * tables in listed order rather than dropping them.
 */
export function copyOrder(tables: TableInfo[], chosen: number[]): number[] {
  const want = new Set(chosen);
  const done = new Set<number>();
  const order: number[] = [];
  const pending = [...chosen].sort((a, b) => a - b);
  let progressed = true;
  while (pending.length && progressed) {
    progressed = false;
    for (let i = 0; i < pending.length; i++) {
      const t = pending[i];
      const waiting = positions(tables[t]?.parents ?? null).some((p) => want.has(p) && !done.has(p));
      if (!waiting) {
        order.push(t);
        done.add(t);
        pending.splice(i, 1);
        progressed = true;
        break;
      }
    }
  }
  return order.concat(pending);
}

/**
 * Replacing a parent deletes its children's rows in the live database, so a
 * child of a replaced parent has to be copied as well: answers the chosen set
 * completed with those children.
 */
export function withReplacedChildren(tables: TableInfo[], chosen: number[], replace: Record<number, boolean>): number[] {
  const out = new Set(chosen);
  let grew = true;
  while (grew) {
    grew = false;
    for (const t of [...out]) {
      if (!replace[t]) continue;
      for (const c of positions(tables[t]?.children ?? null)) {
        if (c < tables.length && !out.has(c)) {
          out.add(c);
          grew = true;
        }
      }
    }
  }
  return [...out].sort((a, b) => a - b);
}
