import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import { claimDrawn } from '../lib/drawn';
import { echarts } from './echarts';
import type { ChartOption } from './theme';

interface Props {
  option: ChartOption;
  height?: number;
  label: string;
  onClick?: (params: { dataIndex: number; seriesIndex: number; name: string; data: unknown }) => void;
}

/**
 * One ECharts canvas. The element carries data-drawn once the chart has
 * finished drawing its current option; until then the view does not count
 * as drawn.
 */
export function Chart({ option, height = 280, label, onClick }: Props) {
  const el = useRef<HTMLDivElement>(null);
  const chart = useRef<echarts.ECharts | null>(null);
  const clickRef = useRef(onClick);
  clickRef.current = onClick;
  // the claim on the view's drawn state for the option being drawn
  const drawing = useRef<(() => void) | null>(null);

  // taken in the same commit that shows the chart, so the view never looks
  // drawn between its data arriving and its chart being drawn
  useLayoutEffect(() => {
    drawing.current?.();
    drawing.current = claimDrawn();
  }, [option]);

  useEffect(() => {
    const node = el.current!;
    const c = echarts.init(node, undefined, { renderer: 'canvas' });
    chart.current = c;
    c.on('finished', () => {
      node.setAttribute('data-drawn', '1');
      drawing.current?.();
      drawing.current = null;
    });
    c.on('click', (p) => clickRef.current?.(p as never));
    const ro = new ResizeObserver(() => c.resize());
    ro.observe(node);
    return () => {
      ro.disconnect();
      c.dispose();
      chart.current = null;
      drawing.current?.();
      drawing.current = null;
    };
  }, []);

  useEffect(() => {
    el.current?.removeAttribute('data-drawn');
    chart.current?.setOption(option, true);
  }, [option]);

  return <div class="chart" ref={el} style={{ height: `${height}px` }} role="img" aria-label={label} />;
}
