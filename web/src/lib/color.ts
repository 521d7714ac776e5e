// Colours of the user's categories as the page draws them.

const DARK_TEXT = '#000000';
const LIGHT_TEXT = '#fff';

/** Relative luminance of a #rrggbb colour (WCAG 2.1); null for any other text. */
export function luminance(color: string): number | null {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color.trim());
  if (!m) return null;
  const [r, g, b] = m.slice(1).map((h) => {
    const c = parseInt(h, 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** The contrast ratio of two #rrggbb colours (1 to 21); null when either is unreadable. */
export function contrastRatio(a: string, b: string): number | null {
  a = a.length === 4 ? a.replace(/^#(.)(.)(.)$/, '#$1$1$2$2$3$3') : a;
  b = b.length === 4 ? b.replace(/^#(.)(.)(.)$/, '#$1$1$2$2$3$3') : b;
  const la = luminance(a);
  const lb = luminance(b);
  if (la === null || lb === null) return null;
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/**
 * Black or white, whichever contrasts more with the given #rrggbb
 * colour; one of them always reaches 4.5:1.
 */
export function textColorOn(background: string): string {
  const onDark = contrastRatio(LIGHT_TEXT, background);
  const onLight = contrastRatio(DARK_TEXT, background);
  if (onDark === null || onLight === null) return LIGHT_TEXT;
  return onLight > onDark ? DARK_TEXT : LIGHT_TEXT;
}
