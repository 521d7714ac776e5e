// Registering windows to a category, as the categorize page and the set-up
// guide both offer it: the category chosen, then either the windows
// themselves (application and title pairs) or a keyword.

import { api } from '../api';
import { formatDuration } from '../lib/format';
import type { CategorizedRecord, Category, Keyword, RegisteredPair } from '../types';
import { CategoryChip, appName } from './common';

/** One window (application and title) of a merged list. */
export const windowKey = (e: Pick<CategorizedRecord, 'app' | 'title'>) => `${e.app}\u0000${e.title}`;

/** Registers the windows to the category; answers how many pairs were made. */
export async function registerWindows(categoryId: number, windows: Pick<CategorizedRecord, 'app' | 'title'>[]): Promise<number> {
  const body = windows.map((e) => ({ category: categoryId, app: e.app, title: e.title }));
  return (await api.post<RegisteredPair[]>('/api/user_def/bulk_c_activity/', body)).length;
}

/** Adds the words as keywords of the category (or as words that keep records out of it), which sorts records to come as well. */
export async function registerKeywords(categoryId: number, words: string[], positive = true): Promise<void> {
  await api.post<Keyword[]>(
    '/api/user_def/bulk_c_keywords/',
    words.map((word) => ({ category: categoryId, word, positive })),
  );
}

/** Takes back the registrations of windows, by their ids. */
export async function unregisterWindows(ids: number[]): Promise<void> {
  await api.post<number[]>('/api/user_def/delete_c_activity/', ids);
}

/** The choice of the category to register to. */
export function CategoryTarget({
  categories,
  value,
  onChange,
}: {
  categories: Category[] | null;
  value: number | null;
  onChange: (id: number | null) => void;
}) {
  return (
    <select class="input" aria-label="登録先のカテゴリ" value={value ?? ''} onChange={(e) => onChange(Number((e.target as HTMLSelectElement).value) || null)}>
      <option value="">登録先のカテゴリ…</option>
      {categories?.map((c) => (
        <option key={c.id} value={c.id}>
          {c.name}
        </option>
      ))}
    </select>
  );
}

/** A merged window's cells in a table row: application, title, time, and the category it is sorted to now (with the model's confidence when asked). */
export function WindowCells({ e, possibility = false }: { e: CategorizedRecord; possibility?: boolean }) {
  return (
    <>
      <td class="ellipsis app-col">{appName(e.app)}</td>
      <td class="ellipsis" title={e.title ?? ''}>
        {e.title}
      </td>
      <td class="num nowrap">{formatDuration(e.duration)}</td>
      <td>
        <CategoryChip info={e.color_info} />
        {possibility && e.color_info.possibility && <span class="muted small"> {e.color_info.possibility}</span>}
      </td>
    </>
  );
}
