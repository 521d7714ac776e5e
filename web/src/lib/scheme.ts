// The page's colour scheme as the system sets it: light when the system asks
// for light pages, dark otherwise (the dashboard's own look). Changes of the
// system setting reach every subscriber at once, without a reload.

import { useEffect, useState } from 'preact/hooks';

export type ColorScheme = 'dark' | 'light';

const LIGHT_QUERY = '(prefers-color-scheme: light)';

function query(): MediaQueryList | null {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' ? window.matchMedia(LIGHT_QUERY) : null;
}

export function colorScheme(): ColorScheme {
  return query()?.matches ? 'light' : 'dark';
}

/** The current scheme, rendering again whenever the system setting changes. */
export function useColorScheme(): ColorScheme {
  const [scheme, setScheme] = useState<ColorScheme>(colorScheme);
  useEffect(() => {
    const q = query();
    if (!q) return;
    const onChange = () => setScheme(colorScheme());
    q.addEventListener('change', onChange);
    // also a change between the first render and now
    onChange();
    return () => q.removeEventListener('change', onChange);
  }, []);
  return scheme;
}
