export function Pager({ page, pages, count, onPage }: { page: number; pages: number; count: number; onPage: (p: number) => void }) {
  if (pages <= 1) return <div class="pager muted">{count}件</div>;
  return (
    <nav class="pager" aria-label="ページ">
      <button type="button" class="btn small" disabled={page <= 1} onClick={() => onPage(page - 1)}>
        ‹ 前へ
      </button>
      <span>
        {page} / {pages} ページ（{count}件）
      </span>
      <button type="button" class="btn small" disabled={page >= pages} onClick={() => onPage(page + 1)}>
        次へ ›
      </button>
    </nav>
  );
}
