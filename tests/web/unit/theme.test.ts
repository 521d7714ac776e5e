// The page's two colour schemes: every text ink reads at 4.5:1 and the focus
// ring at 3:1 on every surface of its scheme, and charts take the light inks
// on a light page while keeping the user's own colours.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { contrastRatio } from '../../../web/src/lib/color';
import { GOAL_LINE, MUTED, PALETTE, TEXT, TOOLTIP_BACKGROUND, forScheme } from '../../../web/src/components/theme';

const CSS = readFileSync(join(__dirname, '../../../web/src/style.css'), 'utf8');

/** The custom properties of the first `:root` block after `from` in the style sheet. */
function inks(from: number): Record<string, string> {
  const start = CSS.indexOf(':root {', from);
  const block = CSS.slice(start, CSS.indexOf('}', start));
  return Object.fromEntries([...block.matchAll(/--([\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

const dark = inks(0);
const light = { ...dark, ...inks(CSS.indexOf('@media (prefers-color-scheme: light)')) };

const SURFACES = ['bg', 'panel', 'panel-2', 'sidebar-bg', 'input-bg'];
const TEXTS = ['text', 'muted', 'accent', 'warn', 'danger', 'ok', 'nav-text', 'soft-text', 'change-up', 'change-down'];

describe.each([
  ['dark', dark],
  ['light', light],
])('the %s page', (_, v) => {
  test.each(TEXTS.flatMap((t) => SURFACES.map((s) => [t, s])))('--%s on --%s reads at 4.5:1', (t, s) => {
    expect(contrastRatio(v[t], v[s])).toBeGreaterThanOrEqual(4.5);
  });
  test.each(SURFACES)('the focus ring stands at 3:1 on --%s', (s) => {
    expect(contrastRatio(v.focus, v[s])).toBeGreaterThanOrEqual(3);
  });
  test.each(['accent-strong', 'accent-strong-hover', 'danger-strong'])('white text on --%s reads at 4.5:1', (b) => {
    expect(contrastRatio('#ffffff', v[b])).toBeGreaterThanOrEqual(4.5);
  });
  test('the strong text of a chosen item reads on the page', () => {
    expect(contrastRatio(v['strong-text'], v.panel)).toBeGreaterThanOrEqual(4.5);
  });
});

describe('charts on a light page', () => {
  const option = {
    color: PALETTE,
    textStyle: { color: TEXT },
    tooltip: { backgroundColor: TOOLTIP_BACKGROUND, formatter: (x: number) => String(x) },
    yAxis: { axisLabel: { color: MUTED } },
    series: [{ data: [1, 2], itemStyle: { color: '#123456' }, markLine: { lineStyle: { color: GOAL_LINE } } }],
  };

  test('a dark page draws the option as written', () => {
    expect(forScheme(option, 'dark')).toBe(option);
  });

  test('the dark inks become light ones; palette, category colours and functions stay', () => {
    const o = forScheme(option, 'light');
    expect(o.color).toEqual(PALETTE);
    expect(o.series[0].itemStyle.color).toBe('#123456');
    expect(o.series[0].data).toEqual([1, 2]);
    expect(o.tooltip.formatter).toBe(option.tooltip.formatter);
    expect(o.tooltip.backgroundColor).toBe('#ffffff');
    // the option the view holds is left alone
    expect(option.textStyle.color).toBe(TEXT);
  });

  test.each([
    ['text', () => forScheme(option, 'light').textStyle.color],
    ['axis labels', () => forScheme(option, 'light').yAxis.axisLabel.color],
    ['the goal line and its label', () => forScheme(option, 'light').series[0].markLine.lineStyle.color],
  ])('%s read at 4.5:1 on the white card', (_, ink) => {
    expect(contrastRatio(ink(), '#ffffff')).toBeGreaterThanOrEqual(4.5);
  });
});
