import type { ECharts } from 'echarts/core';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { TableWrap } from './TableWrap';
import { claimDrawn } from '../lib/drawn';
import { type ChartOption, forScheme } from './theme';
import { colorScheme, useColorScheme } from '../lib/scheme';

let charts: Promise<typeof import('./echarts')> | null = null;

/**
 * Loads the charting library (once). A view that draws asks for it as soon as
 * its own requests are out, so that the library is read and compiled while
 * the server works, and never holds those requests up.
 */
export function loadCharts() {
  charts ??= import('./echarts').catch((e) => {
    charts = null; // a later chart tries again
    throw e;
  });
  return charts;
}

/** The numbers a chart draws, as rows of texts under column headings. */
export interface ChartTable {
  columns: string[];
  rows: string[][];
}

interface Props {
  option: ChartOption;
  /** The chart's numbers as a table, offered beside the picture to keyboards and screen readers. */
  table?: ChartTable;
  height?: number;
  label: string;
  onClick?: (params: { dataIndex: number; seriesIndex: number; name: string; data: unknown }) => void;
}

/**
 * One ECharts canvas. The element carries data-drawn once the chart has
 * finished drawing its current option; until then the view does not count
 * as drawn.
 */
export function Chart({ option, height = 280, label, onClick, table }: Props) {
  const el = useRef<HTMLDivElement>(null);
  const chart = useRef<ECharts | null>(null);
  const clickRef = useRef(onClick);
  clickRef.current = onClick;
  const optionRef = useRef(option);
  optionRef.current = option;
  // drawn in the page's colours, again whenever the system setting changes
  const scheme = useColorScheme();
  // the claim on the view's drawn state for the option being drawn
  const drawing = useRef<(() => void) | null>(null);
  const release = () => {
    drawing.current?.();
    drawing.current = null;
  };

  // taken in the same commit that shows the chart, so the view never looks
  // drawn between its data arriving and its chart being drawn
  useLayoutEffect(() => {
    release();
    drawing.current = claimDrawn();
  }, [option, scheme]);

  useLayoutEffect(() => {
    const node = el.current!;
    let live = true;
    let ro: ResizeObserver | null = null;
    loadCharts().then(
      ({ echarts }) => {
        if (!live) return;
        const c = echarts.init(node, undefined, { renderer: 'canvas' });
        chart.current = c;
        c.on('finished', () => {
          node.setAttribute('data-drawn', '1');
          release();
        });
        c.on('click', (p) => clickRef.current?.(p as never));
        c.setOption(forScheme(optionRef.current, colorScheme()), true);
        // drawn again only when the box really changes: the observer's first
        // report, right after this, is of the size the chart was drawn at
        let drawnAt = { width: c.getWidth(), height: c.getHeight() };
        ro = new ResizeObserver((entries) => {
          const box = entries[entries.length - 1].contentRect;
          const now = { width: Math.round(box.width), height: Math.round(box.height) };
          if (now.width === drawnAt.width && now.height === drawnAt.height) return;
          drawnAt = now;
          c.resize();
        });
        ro.observe(node);
      },
      () => {
        if (!live) return;
        node.textContent = 'グラフを表示できません。ページを再読み込みしてください。';
        release();
      },
    );
    return () => {
      live = false;
      ro?.disconnect();
      chart.current?.dispose();
      chart.current = null;
      release();
    };
  }, []);

  useLayoutEffect(() => {
    if (!chart.current) return; // drawn with the latest option once the library is there
    el.current?.removeAttribute('data-drawn');
    chart.current.setOption(forScheme(option, scheme), true);
  }, [option, scheme]);

  const picture = <div class="chart" ref={el} style={{ height: `${height}px` }} role="img" aria-label={label} />;
  if (!table) return picture;
  return (
    <>
      {picture}
      <ChartData label={label} table={table} />
    </>
  );
}

/** A chart's numbers, folded away under the chart until asked for. */
function ChartData({ label, table }: { label: string; table: ChartTable }) {
  return (
    <details class="chart-data">
      <summary>{label}を表で見る</summary>
      <TableWrap>
        <table class="table compact">
          <thead>
            <tr>
              {table.columns.map((c, i) => (
                <th key={i} class={i > 0 ? 'num' : undefined} scope="col">
                  {c}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {table.rows.map((r, i) => (
              <tr key={i}>
                {r.map((c, j) =>
                  j === 0 ? (
                    <th key={j} scope="row">
                      {c}
                    </th>
                  ) : (
                    <td key={j} class="num">
                      {c}
                    </td>
                  ),
                )}
              </tr>
            ))}
          </tbody>
        </table>
      </TableWrap>
    </details>
  );
}
