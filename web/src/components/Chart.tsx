import { useEffect, useRef } from 'preact/hooks';
import { type ChartOption, echarts } from './echarts';

interface Props {
  option: ChartOption;
  height?: number;
  label: string;
  onClick?: (params: { dataIndex: number; seriesIndex: number; name: string; data: unknown }) => void;
}

/**
 * One ECharts canvas. The element carries data-drawn once the chart has
 * finished drawing its current option, which the browser tests and the
 * benchmark wait for.
 */
export function Chart({ option, height = 280, label, onClick }: Props) {
  const el = useRef<HTMLDivElement>(null);
  const chart = useRef<echarts.ECharts | null>(null);
  const clickRef = useRef(onClick);
  clickRef.current = onClick;

  useEffect(() => {
    const node = el.current!;
    const c = echarts.init(node, undefined, { renderer: 'canvas' });
    chart.current = c;
    c.on('finished', () => node.setAttribute('data-drawn', '1'));
    c.on('click', (p) => clickRef.current?.(p as never));
    const ro = new ResizeObserver(() => c.resize());
    ro.observe(node);
    return () => {
      ro.disconnect();
      c.dispose();
      chart.current = null;
    };
  }, []);

  useEffect(() => {
    el.current?.removeAttribute('data-drawn');
    chart.current?.setOption(option, true);
  }, [option]);

  return <div class="chart" ref={el} style={{ height: `${height}px` }} role="img" aria-label={label} />;
}
